#pragma once

#include "elements/xraydatabase.h"

namespace testsupport {

// The committed element table; TOLVANE_SOURCE_DIR comes from tolvane_add_test.
inline bool loadElementTable()
{
    return xrayDataBase.readDataFile(
        QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt"));
}

} // namespace testsupport
