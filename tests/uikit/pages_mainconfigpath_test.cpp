// With the INI default format the default store is the settings file of the
// default folder itself; the configuration files dialog keeps the chosen
// folder there under "mainConfigPath", which every save must leave alone.
#include <QSettings>

#include "common/settingsfixture.h"

namespace {

class PagesMainConfigPath : public qvgtest::SettingsFixture {
protected:
    // What the files dialog does: the default store, another handle on the file.
    void storeFolder(const QString& folder)
    {
        QSettings store(iniPath, QSettings::IniFormat);
        store.setValue("mainConfigPath", folder);
        store.sync();
    }
    QVariant readBack()
    {
        ini()->sync();
        return QSettings(iniPath, QSettings::IniFormat).value("mainConfigPath");
    }
};

TEST_F(PagesMainConfigPath, SavesKeepTheChosenFolder)
{
    for (const QString& folder : {QString("/home/someone/qvg-config/"), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        settings->save();
        storeFolder(folder);
        settings->appFontSize = 17;
        settings->save();
        ASSERT_TRUE(readBack().isValid());
        EXPECT_EQ(readBack().toString(), folder);

        // A later run reads the file, saves everything, and the key stays.
        settings.reset();
        settings = std::make_unique<Settings>(iniPath, std::make_unique<MemorySecretStore>());
        EXPECT_EQ(settings->appFontSize, 17);
        settings->save();
        EXPECT_EQ(readBack().toString(), folder);
    }
}

}  // namespace
