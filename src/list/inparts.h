#ifndef INPARTS_H
#define INPARTS_H

#include <future>
#include <vector>

// part(0) … part(parts - 1) at once, the first on the calling thread; back
// once all are done. For work on a list's rows or texts that splits into
// independent ranges.
template <typename Part> void inParts(int parts, const Part &part)
{
    std::vector<std::future<void>> running;
    for (int other = 1; other < parts; ++other)
        running.push_back(std::async(std::launch::async, part, other));
    part(0);
    for (std::future<void> &other : running)
        other.get();
}

#endif // INPARTS_H
