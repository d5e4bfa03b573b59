/*
 * Prints benchmark figures and notes, flushing each at once, and picks medians and quantiles out
 * of samples by nearest rank.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void Figures::print(const std::string &name, double value, const std::string &unit)
{
    // Enough digits for a ratio near 1 and for a million lines per second alike.
    std::printf("%s %.6g %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

void Figures::note(const std::string &text)
{
    std::fprintf(stderr, "bench: %s\n", text.c_str());
    std::fflush(stderr);
}

double Figures::median(std::vector<double> values)
{
    return quantile(std::move(values), 0.5);
}

double Figures::quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Five values with q 0.5 give rank 3 and index 2; four give rank 2, so the median is the lower
    // middle value, not a mean.
    const double rank = std::ceil(q * double(values.size()));
    const size_t i = rank < 1 ? 0 : std::min(values.size() - 1, size_t(rank) - 1);
    return values[i];
}
