// The levels of the fast kernels: Highway's targets by their lower-case names.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fx/simd_level.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace fx {
namespace HWY_NAMESPACE {

int64_t CompiledTarget() { return HWY_TARGET; }

}  // namespace HWY_NAMESPACE
}  // namespace fx
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <cctype>
#include <cstdlib>

#include "fx/simd_level.h"

namespace fx {

namespace {

// A build with one level calls it directly and needs no run-time library.
constexpr bool kSingleLevel = (HWY_TARGETS & (HWY_TARGETS - 1)) == 0;

std::string NameOf(int64_t target) {
    std::string name = hwy::TargetName(target);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Every level built in, best (lowest bit) first, whether this CPU has it or not.
std::vector<int64_t> BuiltTargets() {
    std::vector<int64_t> targets;
    for (int64_t rest = HWY_TARGETS; rest != 0; rest &= rest - 1) targets.push_back(rest & -rest);
    return targets;
}

}  // namespace

HWY_EXPORT(CompiledTarget);

std::vector<SimdLevel> SimdLevels() {
    std::vector<SimdLevel> levels;
    if constexpr (kSingleLevel) {
        levels.push_back({HWY_STATIC_TARGET, NameOf(HWY_STATIC_TARGET)});
    } else {
        for (int64_t target : hwy::SupportedAndGeneratedTargets()) levels.push_back({target, NameOf(target)});
    }
    return levels;
}

std::string ActiveSimdLevel() { return NameOf(HWY_DYNAMIC_DISPATCH(CompiledTarget)()); }

void UseOnlySimdLevel(int64_t target) {
    if constexpr (!kSingleLevel) hwy::SetSupportedTargetsForTest(target);
}

bool LimitSimdLevels(const std::string& name, std::string& problem) {
    if (name.empty()) return true;
    std::string known;
    for (int64_t target : BuiltTargets()) {
        if (NameOf(target) == name) {
            // Better levels have the lower bits.
            if constexpr (!kSingleLevel) hwy::DisableTargets(target - 1);
            return true;
        }
        known += (known.empty() ? "" : ", ") + NameOf(target);
    }
    problem = "MORVA_SIMD=" + name + " is not a level of this build; the levels are " + known +
              " (best first; a level limits the kernels to itself and those after it)";
    return false;
}

bool LimitSimdLevelsFromEnvironment(std::string& problem) {
    const char* name = std::getenv("MORVA_SIMD");
    return LimitSimdLevels(name != nullptr ? name : "", problem);
}

}  // namespace fx
#endif  // HWY_ONCE
