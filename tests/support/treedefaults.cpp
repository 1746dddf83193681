// The checkout and the build tree this build was made from: the defaults of VNQ_SOURCE_DIR and
// VNQ_BUILD_DIR, which the shared test main sets when the environment does not.
namespace vnq::test {

extern const char defaultSourceDir[] = VNQ_TEST_SOURCE_DIR;
extern const char defaultBuildDir[] = VNQ_TEST_BUILD_DIR;

}  // namespace vnq::test
