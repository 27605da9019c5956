/*
 * Keeps entries in a list ordered most-recent first, with a map from each key to its list node.
 * Find moves the node to the front and returns a copy of its value. Put replaces any old entry,
 * inserts at the front, and evicts from the back until the summed cost fits the capacity. The cost
 * function runs on every insert, replacement and eviction, so it must give the same result for the
 * same value. One mutex guards everything.
 */
#pragma once
// A thread-safe least-recently-used cache, bounded by the summed cost of its values.

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace lexora {

template <typename Value>
class LruCache {
public:
    using CostOf = std::function<size_t(const Value&)>;

    LruCache(size_t capacity, CostOf cost) : capacity_(capacity), cost_(std::move(cost)) {}

    std::optional<Value> Find(const std::string& key)
    {
        const std::lock_guard lock(mutex_);
        const auto found = index_.find(key);
        if (found == index_.end()) return std::nullopt;
        // splice relinks the node without invalidating the iterator stored in index_.
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }

    void Put(const std::string& key, Value value)
    {
        const std::lock_guard lock(mutex_);
        const size_t cost = cost_(value);
        // A value costing more than the whole capacity is not stored, and any existing entry for
        // the key is left in place.
        if (cost > capacity_) return;
        if (const auto found = index_.find(key); found != index_.end()) {
            used_ -= cost_(found->second->second);
            order_.erase(found->second);
            index_.erase(found);
        }
        order_.emplace_front(key, std::move(value));
        index_[key] = order_.begin();
        used_ += cost;
        // The new entry's cost is at most the capacity, so eviction stops before reaching it. For
        // example, with capacity 10, 8 used and a put costing 5, the total is 13 and the oldest
        // entries go until it is 10 or less.
        while (used_ > capacity_) {
            used_ -= cost_(order_.back().second);
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }

    size_t Used() const
    {
        const std::lock_guard lock(mutex_);
        return used_;
    }

private:
    using Entry = std::pair<std::string, Value>;

    mutable std::mutex mutex_;
    size_t capacity_;
    size_t used_ = 0;
    CostOf cost_;
    std::list<Entry> order_;  // most recent first
    std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace lexora
