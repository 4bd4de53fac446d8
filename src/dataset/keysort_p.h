// Sorting two parallel arrays together in place, so that an order and the keys beside it need no
// array of pairs on top of them.
#pragma once

#include <cstddef>
#include <utility>

namespace keysort_detail {

template <class K, class V, class Less> struct TPairs {
    K* k;
    V* v;
    Less& less;
    bool lessAt(size_t a, size_t b) const { return less(k[a], v[a], k[b], v[b]); }
    void swap(size_t a, size_t b) const {
        std::swap(k[a], k[b]);
        std::swap(v[a], v[b]);
    }

    void siftDown(size_t lo, size_t root, size_t n) const {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= n)
                return;
            if (child + 1 < n && lessAt(lo + child, lo + child + 1))
                ++child;
            if (!lessAt(lo + root, lo + child))
                return;
            swap(lo + root, lo + child);
            root = child;
        }
    }
    void heapSort(size_t lo, size_t hi) const {
        const size_t n = hi - lo;
        for (size_t i = n / 2; i-- > 0;)
            siftDown(lo, i, n);
        for (size_t end = n; end-- > 1;) {
            swap(lo, lo + end);
            siftDown(lo, 0, end);
        }
    }
    // Moves the median of a, b, c to position at.
    void medianTo(size_t at, size_t a, size_t b, size_t c) const {
        if (lessAt(a, b)) {
            if (lessAt(b, c))
                swap(at, b);
            else if (lessAt(a, c))
                swap(at, c);
            else
                swap(at, a);
        } else if (lessAt(a, c)) {
            swap(at, a);
        } else if (lessAt(b, c)) {
            swap(at, c);
        } else {
            swap(at, b);
        }
    }
    // Quicksort down to runs of 16, heap sort where the splits go badly; the runs are left for
    // the final insertion sort.
    void quickSort(size_t lo, size_t hi, int depth) const {
        while (hi - lo > 16) {
            if (depth-- == 0) {
                heapSort(lo, hi);
                return;
            }
            // The pivot, a median of three, stays at lo; the other two bound the scans.
            medianTo(lo, lo + 1, lo + (hi - lo) / 2, hi - 1);
            size_t i = lo + 1, j = hi;
            for (;;) {
                while (lessAt(i, lo))
                    ++i;
                --j;
                while (lessAt(lo, j))
                    --j;
                if (i >= j)
                    break;
                swap(i, j);
                ++i;
            }
            quickSort(i, hi, depth);
            hi = i;
        }
    }
    void insertionSort(size_t lo, size_t hi) const {
        for (size_t i = lo + 1; i < hi; ++i) {
            K key = std::move(k[i]);
            V value = std::move(v[i]);
            size_t j = i;
            for (; j > lo && less(key, value, k[j - 1], v[j - 1]); --j) {
                k[j] = std::move(k[j - 1]);
                v[j] = std::move(v[j - 1]);
            }
            k[j] = std::move(key);
            v[j] = std::move(value);
        }
    }
};

// depth: how many splits deep quicksort may go before heap sort takes over.
template <class K, class V, class Less> void sortPairs(K* k, V* v, size_t n, Less less, int depth) {
    if (n < 2)
        return;
    const TPairs<K, V, Less> pairs{k, v, less};
    pairs.quickSort(0, n, depth);
    pairs.insertionSort(0, n);
}

} // namespace keysort_detail

// Sorts k[0, n) and v[0, n) as pairs (k[i], v[i]) by less(keyA, valueA, keyB, valueB), a strict
// weak order. Not stable; O(n log n) comparisons in the worst case.
template <class K, class V, class Less> void sortPairs(K* k, V* v, size_t n, Less less) {
    int depth = 0;
    for (size_t m = n; m > 1; m >>= 1)
        depth += 2;
    keysort_detail::sortPairs(k, v, n, less, depth);
}
