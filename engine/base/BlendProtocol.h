#pragma once
// Implemented by nodes that blend with a blend function of their own.
#include "base/Types.h"

namespace ge {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace ge
