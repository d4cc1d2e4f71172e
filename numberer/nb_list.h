// The numberer's containers: `PAlist`, a growable array of borrowed
// pointers, and `Tree`, an ordered set of borrowed record pointers. Neither
// owns what its pointers point to.
#pragma once

#include <functional>
#include <set>

namespace tallix {

// The untyped storage of a PAlist; `PAlist<T>` is its typed face.
class PAlistBase {
  public:
    explicit PAlistBase(int growth) : growth_(growth > 0 ? growth : 1) {}
    ~PAlistBase();
    PAlistBase(const PAlistBase&) = delete;
    PAlistBase& operator=(const PAlistBase&) = delete;

    int count() const { return count_; }
    int capacity() const { return capacity_; }

  protected:
    bool insertRaw(int i, void* p);
    void* atRaw(int i) const { return i >= 0 && i < count_ ? data_[i] : nullptr; }
    void* removeRaw(int i);
    void* replaceRaw(int i, void* p);

  private:
    void makeRoom(int i); // ends the run when the array cannot grow

    void** data_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    int growth_;
};

template <class T> class PAlist : public PAlistBase {
  public:
    explicit PAlist(int growth = 10) : PAlistBase(growth) {}

    // Nothing happens when i is outside 0..count. A list that cannot grow
    // ends the run ("Out of memory", "PAlist::insert") in builds that report
    // it; otherwise the element is not stored and false is returned.
    bool insert(int i, T* p) { return insertRaw(i, p); }
    bool append(T* p) { return insertRaw(count(), p); }
    T* at(int i) const { return static_cast<T*>(atRaw(i)); }
    T* remove(int i) { return static_cast<T*>(removeRaw(i)); }
    T* replace(int i, T* p) { return static_cast<T*>(replaceRaw(i, p)); }
    template <class F> void apply(F&& f) const {
        for (int i = 0; i < count(); ++i)
            f(at(i));
    }
};

// Records of type T ordered by `compare` (negative, zero, positive). Kept
// balanced, so inserting records in order stays logarithmic and walking
// never recurses.
template <class T> class Tree {
  public:
    using Compare = int (*)(const T*, const T*);
    explicit Tree(Compare compare) : set_(Less{compare}) {}

    // Stores `record`; an equal record already stored is replaced and
    // returned (the caller owns it), else null.
    T* insert(T* record) {
        auto [it, inserted] = set_.insert(record);
        if (inserted) return nullptr;
        T* old = *it;
        auto hint = set_.erase(it);
        set_.insert(hint, record);
        return old;
    }
    T* find(const T* key) const {
        auto it = set_.find(const_cast<T*>(key));
        return it == set_.end() ? nullptr : *it;
    }
    // Calls f with every record in ascending order.
    template <class F> void walk(F&& f) const {
        for (T* record : set_)
            f(record);
    }
    // Removes and returns the first record in ascending order that `test`
    // accepts, or null.
    template <class F> T* removeFirst(F&& test) {
        for (auto it = set_.begin(); it != set_.end(); ++it) {
            if (test(*it)) {
                T* record = *it;
                set_.erase(it);
                return record;
            }
        }
        return nullptr;
    }
    bool empty() const { return set_.empty(); }
    std::size_t size() const { return set_.size(); }

  private:
    struct Less {
        Compare compare;
        bool operator()(const T* a, const T* b) const { return compare(a, b) < 0; }
    };
    std::set<T*, Less> set_;
};

} // namespace tallix
