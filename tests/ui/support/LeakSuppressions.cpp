// The unit binary's leak-checker suppressions (the display binary gets them
// from its main).
#include "support/LsanSuppressions.h"
