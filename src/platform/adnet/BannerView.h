#pragma once

#include "platform/adnet/AdRequest.h"

namespace engine {

enum class BannerSize { SmartBanner }; // the full screen width, a height that suits the screen
enum class AdPosition { Bottom };

// A network A banner. It appears once it has loaded and show() was asked for, in either order.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    // Removes the banner from the screen for good; later calls do nothing.
    virtual void destroy() = 0;
};

} // namespace engine
