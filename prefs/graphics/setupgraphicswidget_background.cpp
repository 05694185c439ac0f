/*
 * Shows two material selectors side by side and copies them from and to the shared Settings
 * object. The constructor builds the widgets, connects them and only then loads them. From there
 * on a change in either selector runs storeSelectors(), which reads both back, saves, and sends
 * the event of the one that changed. Without a Settings instance nothing is loaded or stored.
 */
#include "prefs/graphics/setupgraphicswidget_background.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "prefs/graphics/matselector.h"
#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

SetupGraphicsWidget_Background::SetupGraphicsWidget_Background(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    setTexts();
    paintBackground = false;
    connect(ui.bkMatSelectorWidget, &MatSelector::signalMatChanged, this,
            [this] { storeSelectors(CustomEventType::graphicsBgChanged); });
    connect(ui.panelMatSelectorWidget, &MatSelector::signalMatChanged, this,
            [this] { storeSelectors(CustomEventType::panelBackgroundChanged); });
    readSettings();
}

void SetupGraphicsWidget_Background::buildForm()
{
    auto layout = new QVBoxLayout(this);
    auto row = new QHBoxLayout;
    row->setSpacing(8);
    // Label and selector come in as references to pointers, so each call creates a column and
    // fills two ui members. setTexts() and readSettings() use those pointers, so buildForm() has
    // to run first.
    auto column = [this, row](QLabel*& label, MatSelector*& selector, const char* name) {
        auto box = new QVBoxLayout;
        label = new QLabel(this);
        box->addWidget(label);
        selector = named<MatSelector>(this, name);
        selector->setMinimumSize(80, 80);
        box->addWidget(selector);
        row->addLayout(box);
    };
    column(ui.bkLabel, ui.bkMatSelectorWidget, "bkMatSelectorWidget");
    column(ui.panelLabel, ui.panelMatSelectorWidget, "panelMatSelectorWidget");
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

void SetupGraphicsWidget_Background::setTexts()
{
    ui.bkLabel->setText(tr("App background"));
    ui.panelLabel->setText(tr("Panel background"));
}

void SetupGraphicsWidget_Background::readSettings()
{
    const Settings* s = Settings::instance;
    if (!s) return;
    ui.bkMatSelectorWidget->setup(s->bgMat, s->bgColor, s->bgImgPath, MatSelector::tileShowBelow, s->bgImageTile);
    ui.bkMatSelectorWidget->setPreviewSize(80, 60);
    ui.panelMatSelectorWidget->setup(s->panel_mat, s->panel_colour, s->panel_img_path, MatSelector::tileShowBelow,
                                     s->panel_tile);
    ui.panelMatSelectorWidget->setPreviewSize(80, 60);
}

void SetupGraphicsWidget_Background::saveSettings()
{
    storeSelectors(pagestore::noEvent);
}

void SetupGraphicsWidget_Background::storeSelectors(int event)
{
    Settings* s = Settings::instance;
    if (!s) return;
    // getValues() writes straight into the Settings members through its reference parameters. Both
    // selectors are read whichever one signalled; the event alone tells them apart.
    ui.bkMatSelectorWidget->getValues(s->bgMat, s->bgColor, s->bgImgPath, s->bgImageTile);
    ui.panelMatSelectorWidget->getValues(s->panel_mat, s->panel_colour, s->panel_img_path, s->panel_tile);
    pagestore::saveAndEmit(event);
}
