// The demonstration account of the stand-in service that tools/run.sh
// starts: a user who can sign in on the login page, with two categories,
// two books on the shelf and three in the reading history: books of the
// fixture sites, whose titles, authors and chapters their rows take from the
// sites' catalogue, so they open and read and the shelf names the chapter
// each site is at. The same books are the ones the
// service has learnt, which its hot lists and store pages show.
#pragma once

#include "StandinService.h"

namespace Korvane::standin {

StandinUser DemoUser();
// The fixture site the demonstration's programs take as their default site.
inline constexpr const char* kDemoDefaultSite = "fxgbk";
// Adds the user and their data.
void AddDemoAccount(StandinService& service);
// Adds the books as uploads from programs.
void AddDemoBooks(StandinService& service);

}  // namespace Korvane::standin
