// The element-table loader on any file of comma-separated lines, and the queries on what it
// loaded. The database always keeps its empty record under "" and 0.

#include "fuzzsupport.h"

#include "elements/xraydatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (FuzzSupport::quietQt(), true);
    Q_UNUSED(quiet);

    const QString path = FuzzSupport::writeScratch(QStringLiteral("XrayDataBase.txt"),
                                                   FuzzSupport::bytes(data, size));
    XrayDataBase db;
    FUZZ_CHECK(db.readDataFile(path));

    FUZZ_CHECK(db.atomByNumber(0).number == 0);
    FUZZ_CHECK(db.findAtom(QString()).number == 0);
    for (int n = -1; n <= 130; ++n) {
        const aAtom atom = db.atomByNumber(n);
        FUZZ_CHECK(atom.edges.size() == 5 && atom.yields.size() == 5 && atom.lines.size() == 5);
        db.findAtom(atom.symbol);
        db.findAtom(QString::number(n));
        for (double limit : {0.0, 1000.0, 20000.0, 1e9}) {
            const int edge = db.defaultEdge(atom, limit);
            FUZZ_CHECK(edge >= 0 && edge < 5);
        }
        for (const aEdge &e : atom.edges)
            db.edgeIndex(e.name);
    }
    return 0;
}
