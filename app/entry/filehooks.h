#pragma once
// Fills the core's file-operation hooks (copyFile, createFolder, removeFile,
// renameFile) with Qt's file functions.  Needs no application object, so the
// console mode installs them before it loads or saves anything.
void installFileHooks();
