/*
 * Builds a small form of two labels and a push button in code, and sets its texts apart from that
 * so they can be redone when the language changes. The constructor must run buildForm before
 * languageChange, which dereferences the widgets buildForm creates.
 */
#include "eboard/chessupwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ChessUpWidget::ChessUpWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ChessUpWidget");
    buildForm();
    languageChange();
}

void ChessUpWidget::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    layout->addWidget(ui.label);
    ui.label_2 = new QLabel(this);
    ui.label_2->setObjectName("label_2");
    layout->addWidget(ui.label_2);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    ui.pushButton = new QPushButton(this);
    ui.pushButton->setObjectName("pushButton");
    row->addWidget(ui.pushButton);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
}

void ChessUpWidget::languageChange()
{
    ui.label->setText(tr("ChessUp"));
    ui.label_2->setText(tr("TextLabel"));
    ui.pushButton->setText(tr("PushButton"));
}

void ChessUpWidget::changeEvent(QEvent* event)
{
    // Qt delivers LanguageChange after a translator is installed or removed, so tr() already
    // answers in the new language here.
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}
