// The ad server's reply: any body handed to the reply handler, then every
// look-up the ad dispatcher and the home screen make of the stored plan.
#include "Native/AdPivot.h"
#include "engine/net/http_client.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    AdPivot::clearPlan();
    engine::HttpResponse response;
    response.succeeded = true;
    response.statusCode = 200;
    response.body = fuzz::text(data, size);
    AdPivot::handleReply(response, [](int) {});
    for (const char* type : {"1", "2", "3", "4", "5", "6", ""}) {
        const int slots = AdPivot::getAdTypeCount(type);
        for (int slot = -1; slot <= 3 && slot <= slots; ++slot) {
            (void)AdPivot::getAdNetwork(type, slot);
            (void)AdPivot::getFrequency(type, slot);
        }
    }
    (void)AdPivot::getReleaseStatus();
    return 0;
}
