#pragma once
// The built-in looks of the Theme menu and the colours of the window's menus.

// A preset of the Theme menu.
enum Theme : int {
    themeColor = 0,
    themeOcean = 1,
    themeNature = 2,
    themeTalkchess = 3,
    themeLightMarble = 4,
    themeRed = 5,
    themeGreen = 6,
    themeStone = 7,
    themeMetallic = 8,
    themeGold = 9,
    themeDark = 10,
    themeOldMagazines = 11,
    themeOldPaper = 12,
};

// The style sheet of the menu bar and menus.
enum MenuTheme : int {
    menuThemeDefault = 0,   // no style sheet
    menuThemeLight = 1,
    menuThemeDark = 2,
};
