// Fuzz target: the three armature readers over arbitrary bytes. The first
// byte picks the form (its value modulo 3: JSON, XML, binary); the rest is
// the document. A read either registers records or nothing; the registry is
// then torn down, which releases everything it holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "armature/ArmatureDataManager.h"
#include "armature/DataReaderHelper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Failed reads log a line each; keep them off the fuzzer's output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    armature::LoadContext context;
    context.filename = "fuzz/input";
    context.baseFilePath = "fuzz/";
    armature::DataReaderHelper* reader = armature::DataReaderHelper::getInstance();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: reader->addDataFromJsonCache(text, &context); break;
        case 1: reader->addDataFromCache(text, &context); break;
        default: reader->addDataFromBinaryCache(data + 1, size - 1, &context); break;
    }
    armature::ArmatureDataManager::destroyInstance();
    return 0;
}
