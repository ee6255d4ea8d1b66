/* brick_support.h: the brickport plug-in's small support types: vectors
 * and placement matrices in file units, split paths, growable lists and
 * open model files. */
#ifndef BRICK_SUPPORT_H
#define BRICK_SUPPORT_H

#include <math.h>
#include <stdio.h>

#include "vorl_plugin.h"

#include <algorithm>
#include <string>
#include <vector>

namespace brickport {

/* A point or direction in double precision. An aggregate: "vector_t v;"
 * leaves it unset, "vector_t v{}" is the origin. */
struct vector_t {
    double x, y, z;

    vector_t &operator*=(double factor)
    {
        x *= factor;
        y *= factor;
        z *= factor;
        return *this;
    }
    /* This vector becomes a × b (a and b may be this vector). */
    void cross(const vector_t &a, const vector_t &b)
    {
        vector_t c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        *this = c;
    }
    /* Divides by the length; a zero vector becomes NaNs. */
    void normalise()
    {
        double length = sqrt(x * x + y * y + z * z);
        x /= length;
        y /= length;
        z /= length;
    }
};

inline vector_t operator-(const vector_t &a, const vector_t &b)
{
    return vector_t{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline vector_t operator+(const vector_t &a, const vector_t &b)
{
    return vector_t{a.x + b.x, a.y + b.y, a.z + b.z};
}

/* The dot product. */
inline double operator*(const vector_t &a, const vector_t &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/*
 * A placement: a 3×3 part m and a translation t. A point p goes to
 *   x' = m[0]·px + m[3]·py + m[6]·pz + t.x
 *   y' = m[1]·px + m[4]·py + m[7]·pz + t.y
 *   z' = m[2]·px + m[5]·py + m[8]·pz + t.z
 */
struct matrix_t {
    double m[9];
    vector_t t;

    /* The identity with no translation. */
    matrix_t() : m{1, 0, 0, 0, 1, 0, 0, 0, 1}, t{0, 0, 0} {}
    /* Contents left unset, for a matrix about to be filled in. */
    explicit matrix_t(int) {}
};

/* The point p placed by M (p·M). */
inline vector_t operator*(const vector_t &p, const matrix_t &M)
{
    return vector_t{M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z + M.t.x,
                    M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z + M.t.y,
                    M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z + M.t.z};
}

/* The placement that applies A first and then B: p·(A·B) = (p·A)·B. */
inline matrix_t operator*(const matrix_t &A, const matrix_t &B)
{
    matrix_t C(0);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            C.m[row + 3 * column] = B.m[row] * A.m[3 * column] +
                                    B.m[row + 3] * A.m[3 * column + 1] +
                                    B.m[row + 6] * A.m[3 * column + 2];
    C.t = A.t * B;
    return C;
}

/*
 * One path in five texts: the whole path; the directory (up to and
 * including the last '/', '\' or ':', empty when there is none); the file
 * name without its extension; the extension (after the file name's last
 * '.', empty without a '.'); the file name with its extension. The paths
 * "." and ".." are directories as a whole, the last three texts empty.
 */
struct split_path_t {
    std::string path;
    std::string directory;
    std::string name;
    std::string extension;
    std::string file_name;

    split_path_t() = default;
    explicit split_path_t(const std::string &full) { set(full); }

    void set(const std::string &full)
    {
        path = full;
        if (full == "." || full == "..") {
            directory = full;
            name.clear();
            extension.clear();
            file_name.clear();
            return;
        }
        size_t slash = full.find_last_of("/\\:");
        size_t start = slash == std::string::npos ? 0 : slash + 1;
        directory = full.substr(0, start);
        file_name = full.substr(start);
        size_t dot = file_name.rfind('.');
        if (dot == std::string::npos) {
            name = file_name;
            extension.clear();
        } else {
            name = file_name.substr(0, dot);
            extension = file_name.substr(dot + 1);
        }
    }
};

/*
 * A growable array with a growth step. Positions count from 0; where a
 * method takes a negative position it counts from the end. Items added
 * without a value ("unset") are value-initialised.
 *
 * When an insertion needs more room than the capacity, the step is raised
 * to at least twice the needed count and the capacity becomes the needed
 * count plus the step, so that a long run of additions copies the items
 * only a logarithmic number of times.
 */
template <typename T> class xlist_t {
public:
    explicit xlist_t(int step = 10) : step_(step > 0 ? step : 1) {}
    ~xlist_t() { free_list(); }
    xlist_t(const xlist_t &) = delete;
    xlist_t &operator=(const xlist_t &) = delete;

    int count() const { return static_cast<int>(items_.size()); }
    int step() const { return step_; }
    int capacity() const { return static_cast<int>(items_.capacity()); }

    /* Inserts item at position (negative: at the end; past the end: the
     * gap is filled with unset items). Results: the stored item. */
    T &add(const T &item, int position = -1)
    {
        T &slot = new_item(1, position)[0];
        slot = item;
        return slot;
    }
    /* Inserts n unset items at position (negative: at the end), filling
     * any gap up to position. Results: the first new item, or the item at
     * position when n is 0 and the list reaches it, else nullptr. */
    T *new_item(int n = 1, int position = -1)
    {
        if (n < 0)
            n = 0;
        size_t at = position < 0 ? items_.size() : static_cast<size_t>(position);
        size_t gap = at > items_.size() ? at - items_.size() : 0;
        reserve_for(items_.size() + gap + static_cast<size_t>(n));
        if (gap)
            items_.resize(at);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(n),
                      T());
        return at < items_.size() ? &items_[at] : nullptr;
    }
    /* The item at i; a negative i counts from the end (clamped at 0); an i
     * past the end grows the list with unset items up to it. */
    T &operator[](int i)
    {
        size_t at = resolve(i);
        if (at >= items_.size()) {
            reserve_for(at + 1);
            items_.resize(at + 1);
        }
        return items_[at];
    }
    /* The last item (an empty list first gets one unset item). */
    T &last() { return (*this)[-1]; }
    /* Removes n items from position (negative: from the end); a negative
     * or too large n removes to the end. */
    void del(int position, int n = 1)
    {
        size_t at = resolve(position);
        if (at >= items_.size())
            return;
        size_t left = items_.size() - at;
        size_t count = n < 0 || static_cast<size_t>(n) > left ? left : static_cast<size_t>(n);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at),
                     items_.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
    /* Frees the items and empties the list; the step stays. */
    void free_list() { std::vector<T>().swap(items_); }

    T *begin() { return items_.data(); }
    T *end() { return items_.data() + items_.size(); }
    const T *begin() const { return items_.data(); }
    const T *end() const { return items_.data() + items_.size(); }

private:
    size_t resolve(int i) const
    {
        if (i >= 0)
            return static_cast<size_t>(i);
        long long from_end = static_cast<long long>(items_.size()) + i;
        return from_end < 0 ? 0 : static_cast<size_t>(from_end);
    }
    void reserve_for(size_t needed)
    {
        if (needed <= items_.capacity())
            return;
        if (static_cast<size_t>(step_) < 2 * needed)
            step_ = static_cast<int>(std::min<size_t>(2 * needed, 1u << 30));
        items_.reserve(needed + static_cast<size_t>(step_));
    }

    std::vector<T> items_;
    int step_;
};

/* One model file being read: its stream, the host's reader of its lines
 * and its size in bytes. */
struct brickport_file_t {
    FILE *file = nullptr;
    vorl_text_lines *lines = nullptr;
    long long size = 0;
};

} // namespace brickport

#endif /* BRICK_SUPPORT_H */
