#pragma once
// An object that can make a new, independent copy of itself.

namespace ge {

class Clonable {
public:
    virtual ~Clonable() = default;
    // A new copy, handed out the way the class hands out new objects.
    virtual Clonable* clone() const = 0;
};

}  // namespace ge
