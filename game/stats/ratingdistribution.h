#pragma once
// Discrete probability distributions over an evenly divided value range:
// the error bars of the rating estimator are read off one of these.
#include <cstdint>
#include <vector>

class Discretization {
public:
    Discretization(int32_t resolution, double minValue, double maxValue)
        : resolution(resolution), minValue(minValue), maxValue(maxValue) {}
    virtual ~Discretization() = default;

    // The middle of cell i; also used one step outside the range, where the
    // bound search starts and ends.
    double valueAt(int64_t i) const
    {
        return minValue + (maxValue - minValue) * (static_cast<double>(i) + 0.5) / resolution;
    }

    int32_t resolution;
    double minValue;
    double maxValue;
};

class Distribution {
public:
    // Scales the entries to sum 1; leaves them alone when the sum is not positive.
    void Normalize();
    // Log-likelihoods in, probabilities summing to 1 out.
    void LogNormalize();

    std::vector<double> probabilities;
};

class CDist : public Discretization, public Distribution {
public:
    CDist(int32_t resolution, double minValue, double maxValue);
    virtual ~CDist() = default;

    void SetNormal(double mean, double sigma);

    // The value below which (1 - confidence) / 2 of the probability lies.
    double GetLowerValue(double confidence) const;
    // The value above which (1 - confidence) / 2 of the probability lies.
    double GetUpperValue(double confidence) const;

private:
    double searchBound(double confidence, bool upward) const;
};
