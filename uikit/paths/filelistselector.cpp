/*
 * Shows a DbNameList in a combo box and turns the user's choices into changes of that list.
 * Browsing and picking an entry both end in listChanged(), which saves the list, refills the box
 * and then tells the owner. The current file is therefore the entry at index 0.
 */
#include "uikit/paths/filelistselector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "uikit/icons/iconlookup.h"
#include "uikit/paths/dbnamelist.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"

FileListSelector::FileListSelector(QWidget* parent)
    : QWidget(parent)
{
    resize(480, 32);
    ui.layout = new QHBoxLayout(this);
    ui.layout->setSpacing(2);
    ui.layout->setContentsMargins(0, 0, 0, 0);
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                      Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ui.pathComboBox = new QComboBox(this);
    ui.pathComboBox->setObjectName("pathComboBox");
    ui.pathComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.addBtn = new QToolButton(this);
    ui.addBtn->setObjectName("addBtn");
    ui.addBtn->setIcon(IconLookup::icon(":/plus@2x.png"));
    ui.layout->addWidget(ui.label);
    ui.layout->addWidget(ui.pathComboBox);
    ui.layout->addWidget(ui.addBtn);

    connect(ui.addBtn, &QToolButton::clicked, this, &FileListSelector::browse);
    connect(ui.pathComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FileListSelector::indexChosen);
}

void FileListSelector::setupList(DbNameList* list_)
{
    // Only the pointer is kept, so the list must outlive its use here. Null gives an empty box,
    // and choices are then ignored.
    list = list_;
    setupList();
}

void FileListSelector::setupList()
{
    // Clearing and filling change the current index. Unblocked, that would call indexChosen(),
    // which could reorder the list and start another refill.
    const bool blocked = ui.pathComboBox->blockSignals(true);
    ui.pathComboBox->clear();
    if (list) {
        for (const DbNameItem& item : list->items) ui.pathComboBox->addItem(item.path);
    }
    ui.pathComboBox->setCurrentIndex(0);
    ui.pathComboBox->blockSignals(blocked);
}

QString FileListSelector::getCurrentString() const
{
    return ui.pathComboBox->currentText();
}

void FileListSelector::browse()
{
    prompts::chooser(this, prompts::Pick::openFile, caption, fileDialogStart(getCurrentString()), filter,
                     [this](const QString& path) {
                         // The folder is remembered even when fileChosen() then ignores the path
                         // because it is already the current one.
                         rememberFileDialogChoice(path);
                         fileChosen(path);
                     });
}

void FileListSelector::fileChosen(const QString& path)
{
    if (!list || path.isEmpty() || path == getCurrentString()) return;
    list->appendPath(path, true);
    listChanged();
}

void FileListSelector::indexChosen(int index)
{
    // Index 0 is already on top, and -1 means that the box has no current entry.
    if (!list || index < 1) return;
    list->moveToTop(index);
    listChanged();
}

void FileListSelector::listChanged()
{
    // Callers have checked that list is not null. The signal comes last, so receivers see the
    // saved order and the new current path.
    list->save();
    setupList();
    emit signalDataChanged();
}
