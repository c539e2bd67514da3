#include "core/antichain.h"

antichain_t::CG_t::CG_t() : bot(std::make_unique<VState>(VState::bot)), top(std::make_unique<VState>(VState::top))
{
    bot->links->upper.insert(top.get());
    top->links->lower.insert(bot.get());
}

antichain_t::antichain_t(bool owns) : owns_states(owns) {}

antichain_t::~antichain_t()
{
    if (owns_states)
        for (BState const* s : M)
            delete s;
}

vec_antichain_t::vec_antichain_t(bool owns) : sets(BState::S), owns_states(owns) {}
