/*
 * Reports the object's own toString() text, after the title unless null.
 */
#include "core/base/obj.h"

#include "core/report/report.h"

namespace quorvel {

void Obj::printOut(const char* title) const
{
    if (title) report(ReportKind::info, title);
    report(ReportKind::info, toString());
}

}  // namespace quorvel
