#pragma once
// The key tests' fixture: the offscreen application and a fresh settings
// object on its own INI file, with the in-memory credential store kept at
// hand so a test can look at what was stored and where.
#include <QFile>
#include <QSettings>
#include <QString>

#include <memory>

#include <gtest/gtest.h>

#include "app/dialogs/passdlg.h"
#include "common/guiapp.h"
#include "common/testdata.h"
#include "uikit/settings/settings.h"

namespace keystest {

class KeysFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        recoverMode = crashMode = false;
        iniPath = QString::fromStdString(dir.file("QuorvelGUI.ini"));
        PassDlg::forgetRecentKey();
        open();
    }
    void TearDown() override
    {
        settings.reset();
        PassDlg::forgetRecentKey();
    }

    // A new run on the same file and the same credential store.
    void open()
    {
        settings.reset();
        auto memory = std::make_unique<MemorySecretStore>();
        memory->secrets = kept;
        store = memory.get();
        settings = std::make_unique<Settings>(iniPath, std::move(memory));
    }
    void restart()
    {
        kept = store->secrets;
        PassDlg::forgetRecentKey();
        open();
    }

    QString iniText() const
    {
        settings->settings->sync();
        QFile file(iniPath);
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(file.readAll());
    }

    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }

    qvgtest::TempDir dir;
    QString iniPath;
    std::unique_ptr<Settings> settings;
    MemorySecretStore* store = nullptr;   // owned by settings
    QMap<QString, QString> kept;          // the store's entries across a restart
};

}  // namespace keystest
