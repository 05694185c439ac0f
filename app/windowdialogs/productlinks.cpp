/*
 * Reads addresses from the settings, trimmed; absent settings or keys give an empty string.
 */
#include "app/windowdialogs/productlinks.h"

#include <QSettings>

#include "uikit/settings/settings.h"

namespace {

QString read(const QString& key)
{
    if (!Settings::instance || !Settings::instance->settings) return QString();
    return Settings::instance->settings->value(key).toString().trimmed();
}

}  // namespace

QString ProductLinks::link(const QString& name)
{
    return read("links/" + name);
}

QString ProductLinks::versionSite()
{
    // All trailing slashes are cut: "site//" becomes "site", "/" becomes empty.
    QString site = read("check-version/site");
    while (site.endsWith('/')) site.chop(1);
    return site;
}
