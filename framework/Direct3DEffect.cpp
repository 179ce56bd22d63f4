/*
 * Keeps an effect in the device's list from construction to destruction, so the device must
 * outlive it.
 */
#include "framework/Direct3DEffect.h"

#include "framework/Direct3DDevice.h"

ONDREL_DEFINE_CLASS(CDirect3DEffect, CEffect);

CDirect3DEffect::CDirect3DEffect(CDirect3DDevice& device) : m_device(device) { m_device.AddEffect(this); }

CDirect3DEffect::~CDirect3DEffect() { m_device.RemoveEffect(this); }
