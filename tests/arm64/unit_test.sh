#!/bin/bash
# The unit tests of the pure code, built for ARM64 and run under qemu-aarch64
# on its "max" processor, which has every SIMD level the ARM64 build has
# (NEON and the SVE levels): the kernels against their scalar twins at each
# level, the fillers, the trig tables' digest, the extended-precision camera,
# projection and clipping, and the archive and PNG loaders.
# Environment: MORVA_QEMU, MORVA_ARM64_DIR (build-arm64).
set -euo pipefail
tests="$MORVA_ARM64_DIR/tests/morva-tests"
if [[ ! -x $tests ]]; then
    echo "skipped: $tests is missing (build it with scripts/build-arm64.sh)"
    exit 77
fi
suites=(
    # core: the archive reader, the cleanup stack, the error messages
    Archive ArchiveDirectory CleanupStack ErrorMessage
    # engine3d
    BuildBumpMap BuildHeightField BuildLightMap ByteBlocks DepthKey DrawTest EngineTest Extended FixedProduct
    HeightToSlopes MeshFiles OrientTowards ProjectCoordinate StepCameraPath VectorArrays
    # fx and raster: kernels and fillers
    Blit DisplacementLookup FadeTest FrameTest HalfStepSpan StampHeight WarpWays Yuv420Test Yuv420Weights
    BumpFiller '*/FastMatchesReference' FastMatchesReferenceOnPitch '*/FillerRules'
    # image: both PNG decoders
    '*/PngTest' PngDecoders
)
# Each suite by its own name and as a suite of parameterised levels (Levels/NAME.*).
filter=
for suite in "${suites[@]}"; do filter+="$suite.*:*/$suite.*:"; done
exec "$MORVA_QEMU" -cpu max "$tests" --gtest_filter="${filter%:}"
