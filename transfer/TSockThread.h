#pragma once
// Placeholder until the transfer thread lands.
class TSockThread {};
