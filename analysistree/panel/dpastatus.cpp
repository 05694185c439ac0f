/*
 * Turns a tree's counters into the one-line status text. count copies them under a try-lock, and
 * statusText formats that copy with the speed from speedText, so no lock is held while text is
 * built.
 */
#include "analysistree/panel/dpastatus.h"

#include <mutex>

#include <QCoreApplication>

#include "analysistree/tree/treebasic.h"

namespace dpastatus {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("DPAWidget", text);
}
}  // namespace

// The counts are zeroed first, so a false return leaves zeros, not old figures. A null tree is a
// success with zeros.
bool count(const dpa::TreeBasic* tree, Counts& c)
{
    c = Counts();
    if (!tree) return true;
    std::unique_lock<std::mutex> guard(tree->treeMutex, std::try_to_lock);
    if (!guard) return false;
    c.nodes = tree->nodeList.size();
    c.maxPly = tree->maxPly;
    c.leaves = tree->statusCounts.leaves;
    c.evaluatedLeaves = tree->statusCounts.evaluatedLeaves;
    c.evaluated = tree->statusCounts.evaluated;
    return true;
}

// Picks a unit that avoids showing 0 for slow work: 3 nodes in 60 s give "3 NPM", 1 in 100 s gives
// "36 NPH". Times below 1 s count as 1.
QString speedText(uint64_t e, int64_t seconds)
{
    const uint64_t t = seconds > 0 ? static_cast<uint64_t>(seconds) : 1;
    const uint64_t p = e / t;
    if (e > 0 && p <= 9) {
        const uint64_t n = e * 60 / t;
        if (n >= 2) return tr("%1 NPM").arg(n);
        return tr("%1 NPH").arg(e * 3600 / t);
    }
    if (p <= 9999) return tr("%1 NPS").arg(p);
    if (p <= 9999999) return tr("%1 kNPS").arg(p / 1000);
    return tr("%1 mNPS").arg(p / 1000000);
}

QString statusText(int state, const Counts& c, int64_t seconds)
{
    if (state == 1 || state == 3) return tr("Loading...");
    QString label;
    switch (state) {
    case 0: label = tr("Idle:"); break;
    case 2: label = tr("Verifying:"); break;
    case 4: label = tr("Ready:"); break;
    case 5: label = tr("Expanding:"); break;
    case 6: label = tr("Evaluating:"); break;
    default: break;
    }
    // With no leaves the divisor becomes 1, giving 0%.
    const uint64_t percent = c.evaluatedLeaves * 100 / (c.leaves ? c.leaves : 1);
    return label + QLatin1Char(' ') +
           tr("nodes: %1, evaluated: %2 of %3 (%4%), max ply: %5, speed: %6")
               .arg(c.nodes)
               .arg(c.evaluatedLeaves)
               .arg(c.leaves)
               .arg(percent)
               .arg(c.maxPly)
               .arg(speedText(c.evaluated, seconds));
}

}  // namespace dpastatus
