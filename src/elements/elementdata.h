#pragma once

// The layout of the element table compiled into the program (elementdata.cpp, written at build
// time by make-element-data). Plain constant data: nothing runs before main() for it, and the
// texts become QStrings over the literals themselves when the table is loaded.
namespace ElementData {

struct Text
{
    const char16_t *chars; // nullptr: a null QString
    int size;
};

struct Edge
{
    Text name;
    double energy;
    Text label;
};

struct Yield
{
    Text name;
    double value;
};

struct Line
{
    Text name;
    Text shell;
    double energy;
    double rate;
};

// A run of entries in one of the arrays below.
struct Span
{
    int first;
    int count;
};

struct Atom
{
    Text symbol;
    int number;
    double weight;
    double edgeE[5];
    double coefC[5];
    double coefD[5];
    double lineE[7];
    Span edges;
    Span yields;
    Span lineLists; // into lineLists: one span of lines per list
};

struct ByNumber
{
    int number;
    int atom;
};

struct BySymbol
{
    Text symbol;
    int atom;
};

extern const Atom atoms[];
extern const Edge edges[];
extern const Yield yields[];
extern const Span lineLists[];
extern const Line lines[];
// Both in the order of the maps they fill.
extern const ByNumber byNumber[];
extern const int byNumberCount;
extern const BySymbol bySymbol[];
extern const int bySymbolCount;

} // namespace ElementData
