/*
 * Runs a countdown inside a message box: showing it starts a timer, ticks rewrite the text, and
 * the last one clicks the default button, so exec() returns as if the user had.
 */
#include "uikit/lib/timedmessagebox.h"

#include <QPushButton>

TimedMessageBox::TimedMessageBox(int timeoutSeconds, const QString& title, const QString& text,
                                 QMessageBox::Icon icon, int button0, int button1, int button2,
                                 QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, NoButton, parent, flags), textTemplate(text), secondsLeft(timeoutSeconds + 1)
{
    // The integer codes may carry the Default and Escape flags.
    for (int code : {button0, button1, button2}) {
        // The flags are masked off to leave the plain button code.
        const auto button = StandardButton(code & ~(Default | Escape));
        if (button == NoButton) continue;
        QPushButton* b = addButton(button);
        if (code & Default) setDefaultButton(b);
        if (code & Escape) setEscapeButton(static_cast<QAbstractButton*>(b));
    }
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &TimedMessageBox::tick);
}

void TimedMessageBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);
    // Called at once so that the raw "%1" is not on view for the first second.
    tick();
    timer.start();
}

void TimedMessageBox::tick()
{
    // With 3 seconds the counter starts at 4: the ticks show 3, 2, 1 and 0, and the next one
    // presses the button.
    const int n = secondsLeft--;
    if (n < 1) {
        timer.stop();
        // Without a Default button there is nothing to press.
        if (QPushButton* button = defaultButton()) button->animateClick(100);
        return;
    }
    setText(textTemplate.arg(n - 1));
}
