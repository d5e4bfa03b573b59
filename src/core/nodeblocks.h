#pragma once

#include <array>
#include <optional>

// The measurement node's standard block sets, each with the number that selects it in the
// node's SelectXafsMeasType command. Both the executor and the simulated node use these.
enum class NodeBlockType : int {
    Xafs = 0,
    Exafs = 2,
    Xanes = 3,
};

// Every set, in the order of their wire values.
inline constexpr std::array<NodeBlockType, 3> nodeBlockTypes{
    NodeBlockType::Xafs,
    NodeBlockType::Exafs,
    NodeBlockType::Xanes,
};

inline constexpr int wireValue(NodeBlockType t)
{
    return static_cast<int>(t);
}

// The set a number from the wire selects; none for a number the node does not know.
inline constexpr std::optional<NodeBlockType> nodeBlockTypeFromWire(int v)
{
    for (NodeBlockType t : nodeBlockTypes) {
        if (wireValue(t) == v)
            return t;
    }
    return std::nullopt;
}

// The node's set for a line's standard layout, given by its position in the line's choice
// (XAFS, XANES, EXAFS).
inline constexpr NodeBlockType nodeBlockTypeOfLayout(int layoutIndex)
{
    switch (layoutIndex) {
    case 1:
        return NodeBlockType::Xanes;
    case 2:
        return NodeBlockType::Exafs;
    default:
        return NodeBlockType::Xafs;
    }
}
