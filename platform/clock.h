#pragma once
// Time sources. Tests use ManualClock and move it by hand.
#include <chrono>
#include <cstdint>
#include <random>

namespace plat {

struct Clock {
  virtual ~Clock() = default;
  virtual int64_t micros() const = 0;                 // microsecond timer since start
  int64_t millis() const { return micros() / 1000; }  // millisecond clock
};

class RealClock : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  int64_t micros() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

class ManualClock : public Clock {
 public:
  int64_t micros() const override { return now_; }
  void advance_micros(int64_t us) { now_ += us; }
  void advance_millis(int64_t ms) { now_ += ms * 1000; }
  void set_micros(int64_t us) { now_ = us; }

 private:
  int64_t now_ = 0;
};

// Seedable random numbers.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  // A real number in [0, n).
  double random(double n) { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_) * n; }
  // A whole number in [0, n] (n >= 0).
  int64_t irandom(int64_t n) { return n <= 0 ? 0 : std::uniform_int_distribution<int64_t>(0, n)(gen_); }
  double random_range(double a, double b) { return a + random(b - a); }
  int64_t irandom_range(int64_t a, int64_t b) { return a + irandom(b - a); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace plat
