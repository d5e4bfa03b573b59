#pragma once

#include <QMetaType>

// Kind of a set-up-change prompt; the value travels with the prompt and comes back with its OK.
enum PromptType { ICGases = 0, HOCMMode = 1, MonoMode = 2 };

Q_DECLARE_METATYPE(PromptType)
