/*
 * Turns weights or log-likelihoods into probabilities over a grid and reads confidence bounds from
 * them. The bounds assume entries that sum to 1, so SetNormal or LogNormalize must run before
 * GetLowerValue and GetUpperValue, which share one search from opposite ends.
 */
#include "game/stats/ratingdistribution.h"

#include <algorithm>
#include <cmath>

void Distribution::Normalize()
{
    if (probabilities.empty()) return;
    double sum = 0;
    for (double p : probabilities) sum += p;
    if (sum > 0) {
        for (double& p : probabilities) p /= sum;
    }
}

void Distribution::LogNormalize()
{
    if (probabilities.empty()) return;
    // Subtracting the maximum makes the largest entry exp(0) = 1. Taken directly, exp(-2000) and
    // exp(-2001) would both be 0; this way they become about 0.731 and 0.269.
    const double top = *std::max_element(probabilities.begin(), probabilities.end());
    for (double& p : probabilities) p = std::exp(p - top);
    Normalize();
}

CDist::CDist(int32_t res, double minV, double maxV)
    : Discretization(res, minV, maxV)
{
    probabilities.assign(static_cast<size_t>(std::max(res, 0)), 0.0);
}

void CDist::SetNormal(double mean, double sigma)
{
    const auto n = static_cast<int64_t>(probabilities.size());
    if (n >= 2) {
        for (int64_t i = 0; i < n; ++i) {
            const double d = valueAt(i) - mean;
            probabilities[static_cast<size_t>(i)] = std::exp(-d * d / (2 * sigma * sigma));
        }
    }
    Normalize();
}

// Interpolates inside the step that reaches the target. For entries 0.25, 0.5, 0.25 at 0.5, 1.5,
// 2.5 and confidence 0.5, the upward sum goes from 0.125 to 0.5, so the target 0.25 lies at 0.5 +
// 0.125 / 0.375, about 0.83.
double CDist::searchBound(double confidence, bool upward) const
{
    const double target = (1 - confidence) * 0.5;
    const auto n = static_cast<int64_t>(probabilities.size());
    const int64_t step = upward ? 1 : -1;
    // Trapezoid rule from a virtual zero entry just outside the range.
    double integral = 0, previous = 0;
    for (int64_t i = upward ? 0 : n - 1; i >= 0 && i < n; i += step) {
        const double p = probabilities[static_cast<size_t>(i)];
        const double next = integral + (previous + p) * 0.5;
        if (next >= target) {
            const double vi = valueAt(i), vj = valueAt(i - step);
            const double width = next - integral;   // zero only for a zero target on zero mass
            return width > 0 ? vj + (target - integral) * (vi - vj) / width : vj;
        }
        integral = next;
        previous = p;
    }
    return upward ? valueAt(n - 1) : valueAt(0);
}

double CDist::GetLowerValue(double confidence) const
{
    return searchBound(confidence, true);
}

double CDist::GetUpperValue(double confidence) const
{
    return searchBound(confidence, false);
}
