#pragma once

/** Facts fixed when the build is configured: the version and the deployment settings.
    They are defined in one source file that CMake writes into the build folder, so that a
    version bump or a new setting recompiles that file only, and the secret is on no
    compile line. An empty setting leaves its service inert. */
namespace BuildInfo
{
    extern const char* const versionString;          // "major.minor.patch"
    extern const char* const analyticsEndpoint;      // full https:// address of the collector
    extern const char* const analyticsMeasurementId;
    extern const char* const analyticsApiSecret;     // never logged or shown
    extern const char* const updateUrl;              // full https:// address of the version document
    extern const char* const homePageUrl;            // the maker's home page
    extern const char* const downloadPageUrl;        // the product's download page
    extern const char* const manualPageUrl;          // the product's documentation page
}
