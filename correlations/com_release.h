// Releasing a held COM reference and forgetting it, on every exit path.
#pragma once

/// Releases `p` when it holds a reference and sets it to null.
template <typename T>
void releaseIf(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}
