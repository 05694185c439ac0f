#pragma once
// A test with the offscreen application and a fresh settings object on its
// own INI file in a scratch folder.
#include <QSettings>

#include <memory>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "common/testdata.h"
#include "uikit/settings/settings.h"

namespace qvgtest {

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiApp();
        recoverMode = crashMode = false;
        iniPath = QString::fromStdString(dir.file("QuorvelGUI.ini"));
        settings = std::make_unique<Settings>(iniPath, std::make_unique<MemorySecretStore>());
    }
    void TearDown() override { settings.reset(); }

    QSettings* ini() const { return settings->settings; }

    TempDir dir;
    QString iniPath;
    std::unique_ptr<Settings> settings;
};

}  // namespace qvgtest
