// The reader window's controls by id, as its layout file numbers them.
#pragma once

namespace Korvane::ReaderWindowIds {

enum : int {
    kTitle = 100,
    kMinimise = 101,
    kMaximise = 102,
    kRestore = 103,
    kClose = 104,
    kRefresh = 105,
    kPrevious = 106,
    kNext = 107,
    kContents = 108,
    kContinue = 109,
    kSearchAgain = 110,
    kSearchAgainLink = 111,
    kErrorReport = 112,
    kView = 113,
    kLocal = 114,
    kColourHolder = 115,
    kFontNameCombo = 117,
    kFontSizeCombo = 118,
    kSpeedCombo = 119,
    kWaitTimeCombo = 120,
    kOuter = 122,
    kFeedback = 125,
    kZoomBar = 127,
    kZoomBarClose = 130,
    kChapterList = 131,
    kPane = 132,
    kCustomStyle = 133,
    kExport = 134,
    kReverseOrder = 135,
    kForwardOrder = 136,
    kAddToShelf = 137,
    kFullScreen = 138,
    kChapterPane = 139,
    // The option group of the colour schemes.
    kColourGroup = 100,
};

}  // namespace Korvane::ReaderWindowIds
