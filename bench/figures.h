#pragma once

#include <string>
#include <vector>

// The output of every benchmark program: one line per figure, "name value unit", on stdout.
// Ratios are figures too, with the unit "x"; scripts/bench prints them after the others.
// Diagnostics go to stderr so that stdout stays machine-readable.
class Figures
{
public:
    static void print(const std::string &name, double value, const std::string &unit);
    static void ratio(const std::string &name, double value) { print(name, value, "x"); }
    static void note(const std::string &text);

    // Median of a sample; 0 for an empty one.
    static double median(std::vector<double> values);
    // The q-quantile (0..1) by nearest rank; 0 for an empty sample.
    static double quantile(std::vector<double> values, double q);
};
