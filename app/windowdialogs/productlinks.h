#pragma once
// The maker's web addresses. The project publishes no such pages or files,
// so each one is a setting, empty by default; an empty address is neither
// shown nor opened, and an empty site means no version check at all.
#include <QString>

namespace ProductLinks {

// Read from the settings file: "links/home", "links/forum", "links/email",
// "links/channel", "links/download", "links/source".
QString link(const QString& name);

// "check-version/site": the base address of the version and sponsors files.
QString versionSite();

}  // namespace ProductLinks
