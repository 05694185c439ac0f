#pragma once
// The look pages' tests: a fresh settings object, the bus with a recorder,
// the INI file read back by a fresh QSettings and by a fresh Settings::load,
// saves counted, and the colour dialog answered.
#include <QColor>
#include <QColorDialog>
#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"
#include "window/busrecorder.h"

namespace looktest {

class LookFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (!stringLib) stringLib = new StringLib(qApp);
        if (!CustomEventMng::instance) ownBus = std::make_unique<CustomEventMng>();
        bus = std::make_unique<windowtest::BusRecorder>();
    }
    void TearDown() override
    {
        EXPECT_TRUE(bus->onGuiThread);
        bus.reset();
        ownBus.reset();
        SettingsFixture::TearDown();
    }

    // Counts from here on.
    void mark()
    {
        QCoreApplication::processEvents();
        bus->events.clear();
        savesAtMark = settings->count;
    }
    int saves() const { return settings->count - savesAtMark; }
    std::vector<int> takeEvents()
    {
        QCoreApplication::processEvents();
        std::vector<int> out;
        for (const CustomEvent& e : bus->events) out.push_back(e.type);
        bus->events.clear();
        return out;
    }

    // A key as a fresh QSettings reads the file.
    QVariant iniValue(const QString& key)
    {
        settings->settings->sync();
        QSettings fresh(iniPath, QSettings::IniFormat);
        return fresh.value(key);
    }

    // A value as a fresh settings object loads it from the file.
    template <class T>
    T reloaded(const std::function<T(Settings&)>& read)
    {
        settings->settings->sync();
        T value;
        {
            Settings fresh(iniPath, std::make_unique<MemorySecretStore>());
            fresh.load();
            value = read(fresh);
        }
        Settings::instance = settings.get();
        return value;
    }

    // Clicks the swatch and answers the colour dialog with `colour`, or
    // cancels it when the colour is invalid.
    static void pickColour(ClickableLabel* swatch, QColor colour)
    {
        bool seen = false;
        qvgtest::whenShown<QColorDialog>([&seen, colour](QColorDialog* dialog) {
            seen = true;
            if (colour.isValid()) {
                dialog->setCurrentColor(colour);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        QTest::mouseClick(swatch, Qt::LeftButton);
        EXPECT_TRUE(seen) << "no colour dialog";
    }

    // Acts on one control and checks the member, the file, a fresh load,
    // the number of saves and the events in their order.
    template <class Case>
    void runCase(const Case& c)
    {
        SCOPED_TRACE(c.control);
        mark();
        c.act();
        EXPECT_EQ(c.member().toString(), c.value.toString());
        EXPECT_EQ(iniValue(c.key).toString(), (c.ini.isValid() ? c.ini : c.value).toString()) << c.key.toStdString();
        EXPECT_EQ(reloaded<QVariant>(c.loaded).toString(), c.value.toString());
        EXPECT_EQ(saves(), c.saves);
        EXPECT_EQ(takeEvents(), c.events);
    }

    std::unique_ptr<CustomEventMng> ownBus;
    std::unique_ptr<windowtest::BusRecorder> bus;
    int savesAtMark = 0;
};

// One control of a page: what to do with it and what must follow.
struct LookCase {
    const char* control;
    std::function<void()> act;
    std::function<QVariant()> member;     // the value in the settings object
    QVariant value;                      // expected member value (and INI value unless `ini` is set)
    QString key;                          // the INI key
    std::function<QVariant(Settings&)> loaded;   // the member of a freshly loaded object
    int saves;
    std::vector<int> events;
    QVariant ini = QVariant();            // the INI text when it differs from `value`
};

}  // namespace looktest
