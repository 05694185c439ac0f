#pragma once
// The three buttons of a bot's row in the bots table: go online/offline,
// the bot's timer and its challenge cycle. The table cell owns each button.
class LiBot;
class QToolButton;

namespace libotrow {

// Column 0 (login), 4 (timer) or 5 (challenge); null for other columns and
// for the timer of a bot without a name.
QToolButton* createButton(LiBot* bot, int column);
void updateButton(LiBot* bot, QToolButton* button, int column);

}  // namespace libotrow
