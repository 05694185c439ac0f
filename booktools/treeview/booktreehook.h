#pragma once
// Puts the book tree viewer into the database window (its viewer factory).
void installBookTreeViewer();
