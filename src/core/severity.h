#pragma once

// How a message for the operator's log is meant; the log window gives each its colour.
enum class Severity {
    Error,  // red: something did not happen
    Notice, // orange: done, with a value the program had to change
};
