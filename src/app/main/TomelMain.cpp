// The main program "tomel".
#include "app/ZRTomelApp.h"

int main(int argc, char** argv) {
    return Korvane::TomelMain(argc, argv);
}
