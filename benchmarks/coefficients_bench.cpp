// The two coefficient functions, one call per iteration, over a uniform
// spread of angles of attack, called through the pointers the module handed
// to the host, with the host's own drag functions behind them.
#include <benchmark/benchmark.h>

#include "hot_paths.h"

namespace {

void Coefficients(benchmark::State& state, AIRFOIL_ORIENTATION orientation) {
    standin::Host host(standin::HostOptions{.trace = false});
    const standin::HostVessel& vessel = ruv_perf::CreateInStage(host, 1);
    const AirfoilCoeffFunc coefficients = ruv_perf::CoefficientFunction(vessel, orientation);
    const std::vector<ruv_perf::AeroSample> samples = ruv_perf::AeroSamples(1024);

    std::size_t k = 0;
    for (auto _ : state) {
        const ruv_perf::AeroSample& sample = samples[k];
        k = (k + 1) % samples.size();
        double cl, cm, cd;
        coefficients(sample.aoa, sample.mach, 1.0e6, &cl, &cm, &cd);
        benchmark::DoNotOptimize(cl);
        benchmark::DoNotOptimize(cm);
        benchmark::DoNotOptimize(cd);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Coefficients, VerticalLiftCoeff, LIFT_VERTICAL);
BENCHMARK_CAPTURE(Coefficients, HorizontalLiftCoeff, LIFT_HORIZONTAL);

}  // namespace
