// orvel-relay routing against Redis publish/subscribe: the same load generator drives both
// servers with lines of the same size between the same number of client pairs, alternating
// the two servers round by round.
#include "figures.h"
#include "routeload.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A port left at 0 means that server isn't measured.
struct Args
{
    int relayPort = 0;
    int redisPort = 0;
    std::string keyDir;
    int pairs = 100;
    int lineSize = 128;
    int lines = 4000;   // per pair, throughput phase
    int window = 32;    // lines in flight per pair, throughput phase
    int probes = 20000; // single lines, one at a time, for the latency
    int rounds = 3;
};

// Reads options as name and value pairs. The map points each numeric option at its field in a, so
// a new count needs only a field and a map entry. Returns false after printing the reason, and a
// may then be partly filled.
bool parse(int argc, char **argv, Args &a)
{
    std::map<std::string, int *> ints = {
        {"--relay-port", &a.relayPort}, {"--redis-port", &a.redisPort}, {"--pairs", &a.pairs},
        {"--line-size", &a.lineSize},   {"--lines", &a.lines},          {"--window", &a.window},
        {"--probes", &a.probes},        {"--rounds", &a.rounds}};
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        // Every option takes a value, so a name at the end of the line is an error.
        if (i + 1 >= argc) {
            Figures::note("option " + k + " needs a value");
            return false;
        }
        const std::string v = argv[++i];
        if (k == "--keys") {
            a.keyDir = v;
        } else if (ints.count(k)) {
            char *end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // A character left after the number, as in "12x", is refused. The upper limit keeps
            // the value well inside an int.
            if (!end || *end || n < 0 || n > 1000000) {
                Figures::note("option " + k + ": [" + v + "] is not a count");
                return false;
            }
            *ints[k] = int(n);
        } else {
            Figures::note("unknown option " + k);
            return false;
        }
    }
    // Checked once all options are read, so their order doesn't matter. Zero passes for the ports
    // only; the other counts need at least 1 and a line at least 64.
    if (a.relayPort > 65535 || a.redisPort > 65535 || a.pairs < 1 || a.window < 1 || a.lines < 1 ||
        a.probes < 1 || a.rounds < 1 || a.lineSize < 64) {
        Figures::note("bad option values");
        return false;
    }
    if (a.relayPort && a.keyDir.empty()) {
        Figures::note("--keys DIR is needed with --relay-port");
        return false;
    }
    return true;
}

// Collects one server's results over all rounds; main keeps one for each server.
struct Sample
{
    std::vector<double> throughput; // lines/s, one per round
    std::vector<double> latencies;  // microseconds, all rounds together
};

// Measures one server for one round on fresh connections: warm-up, then throughput, then latency.
// Results are added to out only after every phase has succeeded, so a failed round leaves it
// unchanged.
bool runOnce(const Args &a, RouteLoad::Protocol proto, int round, Sample &out)
{
    RouteLoad::Options o;
    o.protocol = proto;
    // parse caps ports at 65535, so the cast loses nothing.
    o.port = uint16_t(proto == RouteLoad::Protocol::Relay ? a.relayPort : a.redisPort);
    o.pairs = a.pairs;
    o.lineSize = a.lineSize;
    o.keyDir = a.keyDir;
    o.tag = std::to_string(round);
    const char *what = proto == RouteLoad::Protocol::Relay ? "orvel-relay" : "redis";
    RouteLoad load(o);
    if (!load.connectAll()) {
        Figures::note(std::string(what) + ": " + load.error());
        return false;
    }
    // A short warm-up, so that the first round pays no more for cold caches than the others.
    if (!load.run(std::max(1, a.lines / 20), a.window, false).ok) {
        Figures::note(std::string(what) + ": warm-up failed");
        return false;
    }
    const RouteLoad::Result t = load.run(a.lines, a.window, false);
    if (!t.ok) {
        Figures::note(std::string(what) + " throughput: " + t.error);
        return false;
    }
    // Latency is taken apart from the throughput load, with one line under way at a time, so it
    // doesn't include waiting behind other lines.
    const RouteLoad::Result l = load.probe(a.probes);
    if (!l.ok) {
        Figures::note(std::string(what) + " latency: " + l.error);
        return false;
    }
    out.throughput.push_back(double(t.lines) / t.seconds);
    // Latencies are pooled, not averaged by round, so the 99th percentile is drawn from the
    // samples of all rounds.
    out.latencies.insert(out.latencies.end(), l.latenciesUs.begin(), l.latenciesUs.end());
    Figures::note(std::string(what) + " round " + std::to_string(round) + ": " +
                  std::to_string(int64_t(double(t.lines) / t.seconds)) + " lines/s");
    return true;
}

// Latencies are kept in microseconds, hence the division by 1000: 250 becomes 0.25 ms.
void report(const std::string &prefix, const Sample &s)
{
    Figures::print(prefix + "_throughput", Figures::median(s.throughput), "lines/s");
    Figures::print(prefix + "_latency_p50", Figures::quantile(s.latencies, 0.50) / 1000, "ms");
    Figures::print(prefix + "_latency_p99", Figures::quantile(s.latencies, 0.99) / 1000, "ms");
}

} // namespace

int main(int argc, char **argv)
{
    Args a;
    if (!parse(argc, argv, a)) {
        Figures::note("usage: bench_routing [--relay-port N --keys DIR] [--redis-port N] "
                      "[--pairs 100] [--line-size 128] [--lines 4000] [--window 32] "
                      "[--probes 20000] [--rounds 3]");
        return 2;
    }
    Sample relay, redis;
    bool ok = true;
    for (int r = 0; r < a.rounds && ok; ++r) {
        // Alternate which server goes first, so neither always meets a warmer machine.
        const bool relayFirst = r % 2 == 0;
        for (int k = 0; k < 2 && ok; ++k) {
            // Round 0 has relayFirst true, so k = 0 is the relay and k = 1 Redis. In round 1 it is
            // false, so k = 0 is Redis and k = 1 the relay.
            const bool doRelay = (k == 0) == relayFirst;
            // A server without a port is passed over and ok stays true, so either one can be
            // measured alone.
            if (doRelay && a.relayPort)
                ok = runOnce(a, RouteLoad::Protocol::Relay, r, relay);
            else if (!doRelay && a.redisPort)
                ok = runOnce(a, RouteLoad::Protocol::Redis, r, redis);
        }
    }
    // After a failure no figures are printed, not even those of the rounds that went well.
    if (!ok)
        return 1;
    Figures::note("pairs " + std::to_string(a.pairs) + ", line " + std::to_string(a.lineSize) +
                  " bytes, window " + std::to_string(a.window) + "; latency: one line at a time");
    if (a.relayPort)
        report("relay_routing", relay);
    if (a.redisPort)
        report("redis_pubsub", redis);
    // The ratios need both servers. They read in opposite ways: above 1 the relay is ahead on
    // throughput but behind on latency.
    if (a.relayPort && a.redisPort) {
        const double rt = Figures::median(relay.throughput);
        const double dt = Figures::median(redis.throughput);
        Figures::ratio("relay_routing_throughput_vs_redis", dt > 0 ? rt / dt : 0);
        const double rl = Figures::quantile(relay.latencies, 0.99);
        const double dl = Figures::quantile(redis.latencies, 0.99);
        Figures::ratio("relay_routing_latency_p99_vs_redis", dl > 0 ? rl / dl : 0);
    }
    return 0;
}
