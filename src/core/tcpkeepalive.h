#pragma once

#include <QtGlobal>

// TCP keep-alive as both ends of a relay connection set it: a peer that vanished without
// closing (host off, cable out) is noticed after idle + count * interval seconds, about a
// minute, instead of the system's two hours.
namespace TcpKeepAlive {

inline constexpr int idleS = 30;
inline constexpr int intervalS = 10;
inline constexpr int count = 3;

// On the descriptor of an open TCP socket; false when the system refused a setting.
bool enable(qintptr fd);

} // namespace TcpKeepAlive
