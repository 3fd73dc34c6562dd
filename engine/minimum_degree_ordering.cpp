// Approximate minimum degree ordering on the quotient graph.
//
// Each step takes a vertex p of least (approximate) degree and eliminates it: its reach (the
// variables adjacent to p directly or through one of p's elements) becomes the new element p, and
// the elements p touched are absorbed into it. For each variable i of the new element the degree
// is then bounded by |A_i| + |L_p \ i| + sum over i's other elements e of |L_e \ L_p|, where A_i
// are i's remaining variable neighbours; an element e with nothing outside L_p is absorbed as well.
#include "engine/minimum_degree_ordering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "core/heap_pages.h"

namespace {

enum class VertexState : unsigned char { kVariable, kElement, kAbsorbed, kDense };

// Variables kept in lists by degree, so that one of least degree is found at once.
class DegreeLists {
 public:
  explicit DegreeLists(int size)
      : head_(static_cast<size_t>(size) + 1, -1),
        next_(static_cast<size_t>(size), -1),
        previous_(static_cast<size_t>(size), -1),
        degree_(static_cast<size_t>(size), 0),
        least_(size) {}

  void Insert(int vertex, int degree) {
    const size_t v = static_cast<size_t>(vertex);
    degree_[v] = degree;
    next_[v] = head_[static_cast<size_t>(degree)];
    previous_[v] = -1;
    if (next_[v] >= 0) previous_[static_cast<size_t>(next_[v])] = vertex;
    head_[static_cast<size_t>(degree)] = vertex;
    least_ = std::min(least_, degree);
  }

  void Remove(int vertex) {
    const size_t v = static_cast<size_t>(vertex);
    if (previous_[v] >= 0) {
      next_[static_cast<size_t>(previous_[v])] = next_[v];
    } else {
      head_[static_cast<size_t>(degree_[v])] = next_[v];
    }
    if (next_[v] >= 0) previous_[static_cast<size_t>(next_[v])] = previous_[v];
  }

  // A variable of least degree, taken out of the lists; -1 when none is left.
  int TakeLeast() {
    while (least_ < static_cast<int>(head_.size()) && head_[static_cast<size_t>(least_)] < 0) {
      ++least_;
    }
    if (least_ >= static_cast<int>(head_.size())) return -1;
    const int vertex = head_[static_cast<size_t>(least_)];
    Remove(vertex);
    return vertex;
  }

  int Degree(int vertex) const { return degree_[static_cast<size_t>(vertex)]; }

 private:
  std::vector<int> head_;
  std::vector<int> next_;
  std::vector<int> previous_;
  std::vector<int> degree_;
  int least_;
};

}  // namespace

std::vector<int> ApproximateMinimumDegreeOrder(int size, std::span<const int> start,
                                               LargeArray<int> neighbours) {
  std::vector<int> order;
  if (size <= 0) return order;
  order.reserve(static_cast<size_t>(size));
  const size_t n = static_cast<size_t>(size);

  // A vertex joined to more than this many others (a supply node, say) would take part in nearly
  // every step; it is ordered after all the others instead.
  const int dense_degree =
      std::max(16, static_cast<int>(10.0 * std::sqrt(static_cast<double>(size))));
  std::vector<VertexState> state(n, VertexState::kVariable);
  std::vector<int> dense;
  for (size_t v = 0; v < n; ++v) {
    if (start[v + 1] - start[v] > dense_degree) {
      state[v] = VertexState::kDense;
      dense.push_back(static_cast<int>(v));
    }
  }

  // A_i, the variable neighbours, only ever shrink: each keeps its part of one array, with a
  // length. L_e, the variables of element e, never change once made: each is a run of one array
  // that only grows. E_i, the adjacent elements, grow by one element a step and shrink: each is a
  // run of a third array with room to grow, which moves to the array's end with twice the room
  // when it is full (the room it leaves is not used again).
  LargeArray<int> variable_pool = std::move(neighbours);
  // The per-vertex counts and places in one allocation, so that fresh memory for them comes in
  // large pages: nine arrays of n.
  LargeArray<int> per_vertex(9 * n, 0);
  auto vertex_array = [&](size_t k) { return std::span<int>(per_vertex.data() + k * n, n); };
  const std::span<int> variable_count = vertex_array(0);
  LargeArray<int> member_pool;
  member_pool.reserve(static_cast<size_t>(start[n]) * 2);
  const std::span<int> member_begin = vertex_array(1);
  const std::span<int> member_count = vertex_array(2);
  // A run's room past its count is never read.
  LargeArray<int> element_pool;
  element_pool.reserve(4 * n);
  const std::span<int> element_begin = vertex_array(3);
  const std::span<int> element_count = vertex_array(4);
  const std::span<int> element_room = vertex_array(5);
  auto elements_of = [&](size_t v) {
    return std::span<int>(element_pool.data() + element_begin[v],
                          static_cast<size_t>(element_count[v]));
  };
  auto add_element = [&](size_t v, int e) {
    if (element_count[v] == element_room[v]) {
      const int room = std::max(4, 2 * element_room[v]);
      const size_t begin = element_pool.size();
      element_pool.resize(begin + static_cast<size_t>(room));
      std::copy_n(element_pool.begin() + element_begin[v], element_count[v],
                  element_pool.begin() + static_cast<ptrdiff_t>(begin));
      element_begin[v] = static_cast<int>(begin);
      element_room[v] = room;
    }
    element_pool[static_cast<size_t>(element_begin[v] + element_count[v]++)] = e;
  };
  auto variables_of = [&](size_t v) {
    return std::span<int>(variable_pool.data() + start[v], static_cast<size_t>(variable_count[v]));
  };
  auto members_of = [&](size_t e) {
    return std::span<const int>(member_pool.data() + member_begin[e],
                                static_cast<size_t>(member_count[e]));
  };
  DegreeLists lists(size);
  for (size_t v = 0; v < n; ++v) {
    if (state[v] == VertexState::kDense) continue;
    int kept = 0;
    for (int i = start[v]; i < start[v + 1]; ++i) {  // in place: kept never passes i
      const int w = variable_pool[static_cast<size_t>(i)];
      if (state[static_cast<size_t>(w)] == VertexState::kDense) continue;
      variable_pool[static_cast<size_t>(start[v] + kept++)] = w;
    }
    variable_count[v] = kept;
    lists.Insert(static_cast<int>(v), kept);
  }

  const std::span<int> mark = vertex_array(6);          // the step whose new element holds it
  const std::span<int> outside_step = vertex_array(7);  // the step for which outside[e] holds
  const std::span<int> outside = vertex_array(8);       // |L_e \ L_p| of element e during a step
  std::fill(mark.begin(), mark.end(), -1);
  std::fill(outside_step.begin(), outside_step.end(), -1);
  int remaining = size - static_cast<int>(dense.size());
  std::vector<int> reach;

  for (int step = 0; remaining > 0; ++step) {
    const int pivot = lists.TakeLeast();
    if (pivot < 0) break;
    const size_t p = static_cast<size_t>(pivot);
    --remaining;
    order.push_back(pivot);

    // The new element: p's variables and the variables of p's elements, which it absorbs.
    reach.clear();
    mark[p] = step;
    for (int v : variables_of(p)) {
      const size_t vv = static_cast<size_t>(v);
      if (state[vv] == VertexState::kVariable && mark[vv] != step) {
        mark[vv] = step;
        reach.push_back(v);
      }
    }
    for (int e : elements_of(p)) {
      const size_t ee = static_cast<size_t>(e);
      if (state[ee] != VertexState::kElement) continue;
      for (int v : members_of(ee)) {
        const size_t vv = static_cast<size_t>(v);
        if (state[vv] == VertexState::kVariable && mark[vv] != step) {
          mark[vv] = step;
          reach.push_back(v);
        }
      }
      state[ee] = VertexState::kAbsorbed;
    }
    variable_count[p] = 0;
    element_count[p] = 0;
    state[p] = VertexState::kElement;

    // |L_e \ L_p| for every element next to the new one. Elements hold only variables: when a
    // variable is eliminated, every element holding it is absorbed.
    for (int i : reach) {
      lists.Remove(i);
      for (int e : elements_of(static_cast<size_t>(i))) {
        const size_t ee = static_cast<size_t>(e);
        if (state[ee] != VertexState::kElement) continue;
        if (outside_step[ee] != step) {
          outside_step[ee] = step;
          outside[ee] = member_count[ee];
        }
        --outside[ee];
      }
    }

    const int reach_size = static_cast<int>(reach.size());
    for (int i : reach) {
      const size_t ii = static_cast<size_t>(i);
      int external = 0;
      const std::span<int> adjacent_elements = elements_of(ii);
      size_t kept = 0;
      for (int e : adjacent_elements) {
        const size_t ee = static_cast<size_t>(e);
        if (state[ee] != VertexState::kElement) continue;
        if (outside[ee] == 0) {  // wholly inside the new element
          state[ee] = VertexState::kAbsorbed;
          continue;
        }
        external += outside[ee];
        adjacent_elements[kept++] = e;
      }
      element_count[ii] = static_cast<int>(kept);
      add_element(ii, pivot);

      const std::span<int> adjacent_variables = variables_of(ii);
      kept = 0;
      for (int v : adjacent_variables) {
        const size_t vv = static_cast<size_t>(v);
        if (state[vv] != VertexState::kVariable || mark[vv] == step) continue;
        ++external;
        adjacent_variables[kept++] = v;
      }
      variable_count[ii] = static_cast<int>(kept);

      const int bound = std::min({remaining - 1, lists.Degree(i) + reach_size - 1,
                                  external + reach_size - 1});
      lists.Insert(i, std::max(bound, 0));
    }
    member_begin[p] = static_cast<int>(member_pool.size());
    member_count[p] = reach_size;
    member_pool.insert(member_pool.end(), reach.begin(), reach.end());
  }

  std::sort(dense.begin(), dense.end(), [&](int a, int b) {
    return start[static_cast<size_t>(a) + 1] - start[static_cast<size_t>(a)] <
           start[static_cast<size_t>(b) + 1] - start[static_cast<size_t>(b)];
  });
  order.insert(order.end(), dense.begin(), dense.end());
  return order;
}
