#pragma once

#include "platform/adnet/AdRequest.h"

namespace engine {

// A network A full-screen advertisement. It is shown at most once: load a new one afterwards.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    // Loading finishes on a later frame; isLoaded() stays false until then.
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

} // namespace engine
