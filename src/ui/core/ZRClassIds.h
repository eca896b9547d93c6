// Every control class id of both programs, in one table: the number a control
// answers for in GetInterface and GetClass (ZRControl::As<T> looks a type up
// by it). The framework's classes take 1-20, the programs' own controls
// 21 and up; a number names one class only.
#pragma once

namespace Korvane {

enum ZRClassId : int {
    // The framework.
    UICLASS_CONTROL = 1,
    UICLASS_MENU = 2,
    UICLASS_MENUELEMENT = 3,
    UICLASS_CONTAINER = 4,
    UICLASS_BUTTON = 5,
    UICLASS_LABEL = 6,
    UICLASS_PROGRESS = 7,
    UICLASS_EDIT = 8,
    UICLASS_OPTION = 9,
    UICLASS_RICHEDIT = 10,
    UICLASS_SCROLLBAR = 11,
    UICLASS_SLIDE = 12,
    UICLASS_TABCTRL = 13,
    UICLASS_TABITEM = 14,
    UICLASS_ACTIVEX = 15,
    UICLASS_COMBO = 16,
    UICLASS_COMBOELEMENT = 17,
    UICLASS_PICTURE = 18,
    UICLASS_WEBBROWSER = 19,
    UICLASS_ADVERT = 20,
    // The main program.
    UICLASS_SEARCHRESULTLIST = 21,
    UICLASS_SEARCHRESULTGROUP = 22,
    UICLASS_SEARCHRESULTITEM = 23,
    UICLASS_TOMELWEB = 24,
    UICLASS_BOOKWEB = 25,
    UICLASS_BOOKSLUG = 27,
    UICLASS_BOOKSLUGITEM = 28,
    UICLASS_HISTORYLIST = 29,
    UICLASS_HISTORYLISTITEM = 30,
    UICLASS_BOOKSHELF = 34,
    UICLASS_BOOKSHELFITEM = 35,
    UICLASS_SORTLIST = 37,
    UICLASS_SORTLISTITEM = 38,
    // The reader.
    UICLASS_TOMELREADERWEB = 26,
    UICLASS_CHAPTERLIST = 39,
    UICLASS_CHAPTERLISTITEM = 40,
};

}  // namespace Korvane
