// Interface languages: the translation files beside the program, the
// "Languages" menu and the switch of the one translator.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QSettings>

#include "app/window/basewindow.h"
#include "uikit/widgets/customdockwidget.h"
#include "app/window/mainwindowform.h"
#include "uikit/country/countrymng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

QString BaseWindow::testLanguageFolder;

void BaseWindow::detectAllLanguages()
{
    appFolder = QCoreApplication::applicationDirPath();
    if (!appFolder.endsWith('/')) appFolder += '/';
    languageFolder = testLanguageFolder.isEmpty() ? appFolder + "languages" : testLanguageFolder;

    const QDir folder(languageFolder);
    if (!folder.exists()) return;

    const QFileInfoList files =
        folder.entryInfoList(QStringList{QStringLiteral("qvg_*.qm")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        const QString path = file.filePath();
        // The two letters just before ".qm".
        const QString code = path.mid(path.length() - 5, 2);
        const QLocale locale(code);

        LanguageRecord record;
        record.code = code;
        record.path = path;
        record.country = QLocale::countryToString(locale.country());
        // The action has no parent, and adding it to a menu does not pass ownership, so the record
        // owns it; hence the explicit deletes below.
        record.action = new QAction(QLocale::languageToString(locale.language()), nullptr);
        record.action->setCheckable(true);
        record.action->setData(code);

        QString flagCode = countryMng.getCode(record.country);
        // QLocale resolves a bare "en" to the United States, so English would get the US flag; it
        // is shown with the GB one.
        if (flagCode == "US") flagCode = "GB";
        const QPixmap flag = UiLib::getFlag(flagCode);
        if (!flag.isNull()) record.action->setIcon(QIcon(flag));

        connect(record.action, &QAction::triggered, this, [this, code]() { loadLanguage(code); });

        auto old = languageMap.find(code);
        // Two files can end in the same two letters. The later one replaces the earlier record,
        // whose action would otherwise leak.
        if (old != languageMap.end()) delete old->action;
        languageMap.insert(code, record);
    }

    // English alone is the source language: nothing to choose.
    if (languageMap.size() == 1 && languageMap.firstKey() == "en") {
        delete languageMap.first().action;
        languageMap.clear();
    }
}

// Runs after detectAllLanguages() has filled the map. Entries come out in code order, and an empty
// map hides the whole menu.
void BaseWindow::createLanguageMenu()
{
    for (const LanguageRecord& record : languageMap) ui->menuLanguages->addAction(record.action);
    ui->menuLanguages->menuAction()->setVisible(!languageMap.isEmpty());
}

void BaseWindow::loadLanguage(const QString& code)
{
    for (const LanguageRecord& record : languageMap) {
        const bool chosen = record.code == code;
        // A click toggles a checkable action before this runs, so clicking the current language
        // would leave it unchecked. Setting the mark on each record restores it, and setChecked()
        // does not emit triggered(), so nothing recurses.
        record.action->setChecked(chosen);
        if (!chosen || code == currentLanguage) continue;

        currentLanguage = code;
        QLocale::setDefault(QLocale(code));
        // The one translator is taken out before it loads another file. If the load fails it stays
        // out and the source texts show.
        qApp->removeTranslator(&translator);
        if (translator.load(record.path)) qApp->installTranslator(&translator);
        if (Settings::instance) Settings::instance->settings->setValue("language", code);
    }
}

void BaseWindow::loadCurrentLanguage()
{
    if (Settings::instance) loadLanguage(Settings::instance->getDefaultLocale());
}

void BaseWindow::switchLanguage(QAction* action)
{
    if (action) loadLanguage(action->data().toString());
}

void BaseWindow::systemLocaleChanged()
{
    const QString name = QLocale::system().name();
    // en_US is cut at index 2 to en. A name with no underscore gives an empty code, which matches
    // no record and only clears the check marks.
    const int cut = name.lastIndexOf('_');
    loadLanguage(cut < 0 ? QString() : name.left(cut));
    // The locale from Settings is loaded second, so it wins over the system's where it matches a
    // record.
    loadCurrentLanguage();
}

void BaseWindow::retranslateCustomEntries()
{
    for (QAction* action : layoutActions) action->setText(tr("Layout %1").arg(action->property("idx").toInt()));
    for (QAction* action : themeActions) action->setText(tr("Theme %1").arg(action->property("idx").toInt()));
    for (auto it = dockWidgetMap.cbegin(); it != dockWidgetMap.cend(); ++it) it.value()->setWindowTitle(dockTitle(it.key()));
}
